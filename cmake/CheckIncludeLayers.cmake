# Run as: cmake -DSOURCE_DIR=<source tree> -P CheckIncludeLayers.cmake
cmake_minimum_required(VERSION 3.25)
# Fails when a file of a library folder (or of its tests) includes a header of a folder that is
# not below it in cmake/Layers.cmake, or a header of the programs built on the library.
include("${CMAKE_CURRENT_LIST_DIR}/Layers.cmake")

set(program_folders app view dialogs ocrbridge tools platform/gui imaging/gui)

# The folder an included path belongs to: "imaging/gui/X.h" -> imaging/gui, "layout/X.h" -> layout.
function(folder_of_include path out)
  set(result "")
  foreach(folder IN LISTS program_folders OSTREL_LAYERS)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} start)
    if(start STREQUAL "${folder}/")
      set(result ${folder})
      break()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

set(failures "")
foreach(folder IN LISTS OSTREL_LAYERS)
  ostrel_layer_closure(${folder} allowed)
  list(APPEND allowed ${folder})
  file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp"
                  "${SOURCE_DIR}/tests/${folder}/*.h" "${SOURCE_DIR}/tests/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" path "${line}")
      folder_of_include("${path}" target)
      if(target AND NOT target IN_LIST allowed)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        list(APPEND failures "${name}: ${folder} may not include \"${path}\"")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Includes against the layer order (cmake/Layers.cmake):\n${text}")
endif()
message(STATUS "Includes follow the layer order.")
