# The font converter and the fonts it makes at build time: the stroke fonts from the
# Hershey fonts (hershey-fonts-data), the bitmap fonts from the Terminus console fonts
# (console-setup-linux). They go into korvin/fonts of the build's installation.
find_package(ZLIB REQUIRED)

add_executable(fontconv ${CMAKE_CURRENT_LIST_DIR}/fontconv.cpp)
set_target_properties(fontconv PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_link_libraries(fontconv PRIVATE cae_platform ZLIB::ZLIB)

set(CAE_HERSHEY_DIR /usr/share/hershey-fonts CACHE PATH "Hershey .jhf fonts")
set(CAE_CONSOLEFONT_DIR /usr/share/consolefonts CACHE PATH "PC console PSF fonts")

# Stroke fonts: name=file, '*' marks the default. Font numbers follow this order.
set(cae_stroke_fonts
  "SIMPLEX=${CAE_HERSHEY_DIR}/futural.jhf*"
  "DUPLEX=${CAE_HERSHEY_DIR}/rowmand.jhf"
  "COMPLEX=${CAE_HERSHEY_DIR}/timesr.jhf"
  "SCRIPT=${CAE_HERSHEY_DIR}/scripts.jhf")
set(cae_stroke_sources
  ${CAE_HERSHEY_DIR}/futural.jhf ${CAE_HERSHEY_DIR}/rowmand.jhf
  ${CAE_HERSHEY_DIR}/timesr.jhf ${CAE_HERSHEY_DIR}/scripts.jhf)

# Bitmap fonts, smallest first; the 8x16 font is the default.
set(cae_bitmap_sources
  ${CAE_CONSOLEFONT_DIR}/Uni2-Terminus12x6.psf.gz
  ${CAE_CONSOLEFONT_DIR}/Uni2-Terminus14.psf.gz
  ${CAE_CONSOLEFONT_DIR}/Uni2-Terminus16.psf.gz
  ${CAE_CONSOLEFONT_DIR}/Uni2-Terminus20x10.psf.gz
  ${CAE_CONSOLEFONT_DIR}/Uni2-Terminus24x12.psf.gz
  ${CAE_CONSOLEFONT_DIR}/Uni2-Terminus32x16.psf.gz)
set(cae_bitmap_fonts
  ${CAE_CONSOLEFONT_DIR}/Uni2-Terminus12x6.psf.gz
  ${CAE_CONSOLEFONT_DIR}/Uni2-Terminus14.psf.gz
  "${CAE_CONSOLEFONT_DIR}/Uni2-Terminus16.psf.gz*"
  ${CAE_CONSOLEFONT_DIR}/Uni2-Terminus20x10.psf.gz
  ${CAE_CONSOLEFONT_DIR}/Uni2-Terminus24x12.psf.gz
  ${CAE_CONSOLEFONT_DIR}/Uni2-Terminus32x16.psf.gz)

foreach(src ${cae_stroke_sources} ${cae_bitmap_sources})
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "Font source ${src} is missing: install hershey-fonts-data and console-setup-linux (tools/setup.sh)")
  endif()
endforeach()

set(CAE_FONT_DIR ${CAE_KORVIN_DIR}/fonts)
add_custom_command(
  OUTPUT ${CAE_FONT_DIR}/softfonts
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CAE_FONT_DIR}
  COMMAND fontconv softfonts ${CAE_FONT_DIR}/softfonts ${cae_stroke_fonts}
  DEPENDS fontconv ${cae_stroke_sources}
  COMMENT "Converting the Hershey stroke fonts into korvin/fonts/softfonts"
  VERBATIM)
add_custom_command(
  OUTPUT ${CAE_FONT_DIR}/pixfonts
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CAE_FONT_DIR}
  COMMAND fontconv pixfonts ${CAE_FONT_DIR}/pixfonts ${cae_bitmap_fonts}
  DEPENDS fontconv ${cae_bitmap_sources}
  COMMENT "Converting the Terminus console fonts into korvin/fonts/pixfonts"
  VERBATIM)
add_custom_target(cae_fonts ALL DEPENDS ${CAE_FONT_DIR}/softfonts ${CAE_FONT_DIR}/pixfonts)

# Everything that draws text needs the fonts installed first: the graphics library (and so
# every program and test linking it) waits for them.
if(TARGET cae_graphics)
  add_dependencies(cae_graphics cae_fonts)
endif()
