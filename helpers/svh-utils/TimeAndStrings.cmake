# String and date utilities and the UtilsGeneric clock (no engine beyond the logs).
tovo_library(game_svh_text ALIAS game::svh_text
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/StringUtils.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TimeHelper.cpp
        ${CMAKE_CURRENT_LIST_DIR}/UtilsGenericCore.cpp
    INCLUDE ${PROJECT_SOURCE_DIR}
    PUBLIC_LIBS eng::base)
