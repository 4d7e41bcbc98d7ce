cae_program(laserplot SOURCES laserplot.cpp DEPS cae_laserplot)
