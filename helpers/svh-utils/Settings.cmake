# The settings store and the button-press feedback it governs.
tovo_library(game_settings ALIAS game::settings
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SettingsManager.cpp
        ${CMAKE_CURRENT_LIST_DIR}/UIHelper.cpp
    INCLUDE ${PROJECT_SOURCE_DIR}
    PUBLIC_LIBS game::svh_text eng::services game::sound)
