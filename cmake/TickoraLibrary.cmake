# tickora_library(<folder> SOURCES <files...> [DEPENDS <targets...>])
#
# One folder of src/ as one static library, tickora_<folder>. Its include
# root holds that folder alone (a link in the build tree), so "#include
# "<folder>/X.h"" is found only by the folder itself and by those that link
# it: an include the wrong way fails to build.
function(tickora_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(target tickora_${folder})
  add_library(${target} STATIC ${ARG_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/include-roots/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  target_compile_options(${target} PRIVATE ${TICKORA_WARNINGS})
endfunction()
