cae_program(artwork SOURCES artwork.cpp DEPS cae_artwork)
