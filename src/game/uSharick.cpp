// game/uSharick.cpp
