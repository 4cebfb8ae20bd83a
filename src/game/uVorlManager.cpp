// game/uVorlManager.cpp
