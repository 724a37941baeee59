# Run as: cmake -DSOURCE_DIR=<source tree> -P CheckIncludeLayers.cmake
cmake_minimum_required(VERSION 3.25)
# Fails when a file of a library or editor folder (or of its tests) includes a header of a folder
# that is not below it in cmake/Layers.cmake, or a header of the programs outside that order.
include("${CMAKE_CURRENT_LIST_DIR}/Layers.cmake")

# Longer names first, so that "platform/gui/X.h" belongs to platform/gui, not platform.
set(known_folders ${OSTREL_EDITOR_LAYERS} ocrbridge tools ${OSTREL_LAYERS})

# The folder an included path belongs to: "imaging/gui/X.h" -> imaging/gui, "layout/X.h" -> layout,
# "document/undo/X.h" -> document.
function(folder_of_include path out)
  set(result "")
  foreach(folder IN LISTS known_folders)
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
foreach(folder IN LISTS OSTREL_LAYERS OSTREL_EDITOR_LAYERS)
  ostrel_layer_closure(${folder} allowed)
  list(APPEND allowed ${folder})
  string(REPLACE "/" "_" tests "${folder}")
  set(tests "tests/${tests}")
  if(folder IN_LIST OSTREL_LAYERS)
    # A library folder's files lie flat; platform/ holds platform/gui, which is not its own.
    file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  else()
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  endif()
  file(GLOB_RECURSE test_files "${SOURCE_DIR}/${tests}/*.h" "${SOURCE_DIR}/${tests}/*.cpp")
  foreach(file IN LISTS files test_files)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" path "${line}")
      folder_of_include("${path}" target)
      if(target AND NOT target IN_LIST allowed)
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
