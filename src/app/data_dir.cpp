// app/data_dir.cpp
