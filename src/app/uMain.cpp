// app/uMain.cpp
