# Skeleton and node helpers: UtilsGeneric's skeleton functions and effects, and NodeUtils.
tovo_library(game_skeleton_helpers ALIAS game::skeleton_helpers
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UtilsGeneric.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NodeUtils.cpp
    INCLUDE ${PROJECT_SOURCE_DIR}
    PUBLIC_LIBS game::svh_text game::hit_detect eng::skeleton eng::core eng::render eng::services)
