# pcldecode: the PCL raster that the laser plotter sent to a port, as a PBM, PNG or TIFF image.
# The decoder is a library of its own so that the tests can decode what was printed.
add_library(cae_pcldecode STATIC ${CMAKE_CURRENT_LIST_DIR}/pcl_decode.cpp)
target_link_libraries(cae_pcldecode PUBLIC cae_platform cae_platform_raster)
cae_program(pcldecode SOURCES pcldecode.cpp DEPS cae_pcldecode)
