# The editor: one static library per editor folder (cmake/Layers.cmake), quillora_<folder> with
# '/' as '_', linking only the folders below it, so that tests link the code the program runs;
# and the program quillora built from them and app/main.cpp.
find_package(Qt6 REQUIRED COMPONENTS Widgets Gui Network Test)

set(OSTREL_LAYER_platform/gui_LINKS Qt6::Widgets Qt6::Gui)
set(OSTREL_LAYER_app_LINKS Qt6::Network)

# Files whose file-local helpers share a name with another file's of the same library: the unity
# build compiles them on their own.
set_source_files_properties(
  app/MainFrameWindow.cpp
  app/QuilloraApp.cpp
  document/BackupEngine.cpp
  document/QuilloraDoc.cpp
  platform/gui/DialogUnits.cpp
  view/ParameterSlider.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The target of a folder the editor builds on.
function(quillora_target_of folder out)
  if(folder IN_LIST OSTREL_LAYERS)
    set(${out} ostrel_${folder} PARENT_SCOPE)
  elseif(folder STREQUAL "imaging/gui")
    set(${out} ostrel_imaging_gui PARENT_SCOPE)
  else()
    string(REPLACE "/" "_" name "quillora_${folder}")
    set(${out} ${name} PARENT_SCOPE)
  endif()
endfunction()

foreach(folder IN LISTS OSTREL_EDITOR_LAYERS)
  if(folder STREQUAL "imaging/gui")
    continue()
  endif()
  quillora_target_of(${folder} target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.h")
  list(REMOVE_ITEM sources "${CMAKE_SOURCE_DIR}/app/main.cpp")
  set(uses "")
  foreach(used IN LISTS OSTREL_LAYER_${folder}_USES)
    quillora_target_of(${used} used_target)
    list(APPEND uses ${used_target})
  endforeach()
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PUBLIC ${uses} ${OSTREL_LAYER_${folder}_LINKS})
  ostrel_precompile_headers(${target} editor)
endforeach()
# The program's one version: About shows it and the update check compares its build.
target_compile_definitions(quillora_app PUBLIC
  QUILLORA_VERSION="${PROJECT_VERSION}"
  QUILLORA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  QUILLORA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  QUILLORA_VERSION_BUILD=${PROJECT_VERSION_PATCH})

add_executable(quillora app/main.cpp)
target_link_libraries(quillora PRIVATE quillora_app)
add_dependencies(quillora program_files)
