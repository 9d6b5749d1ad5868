# The pixel-exact hit test of pictures (draws one pixel off-screen and reads it back).
tovo_library(game_hit_detect ALIAS game::hit_detect
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HitDetectHelper.cpp
    INCLUDE ${PROJECT_SOURCE_DIR}
    PUBLIC_LIBS eng::render)
