// game/uGameObjectList.cpp
