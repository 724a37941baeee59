# The editor: the GUI code as the static library quillora_gui (so that tests link the code the
# program runs) and the program quillora built from it and app/main.cpp.
find_package(Qt6 REQUIRED COMPONENTS Widgets Gui Network Test)

set(QUILLORA_GUI_FOLDERS app document document/undo view dialogs/objects dialogs/document platform/gui)
set(QUILLORA_GUI_SOURCES "")
foreach(folder IN LISTS QUILLORA_GUI_FOLDERS)
  file(GLOB folder_sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.h")
  list(APPEND QUILLORA_GUI_SOURCES ${folder_sources})
endforeach()
list(REMOVE_ITEM QUILLORA_GUI_SOURCES "${CMAKE_SOURCE_DIR}/app/main.cpp")

# Files whose file-local helpers share a name with another file's of the GUI library: the unity
# build compiles them on their own.
set_source_files_properties(
  document/BackupEngine.cpp
  app/MainFrameWindow.cpp
  app/QuilloraApp.cpp
  document/QuilloraDoc.cpp
  dialogs/objects/ParameterSlider.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

add_library(quillora_gui STATIC ${QUILLORA_GUI_SOURCES})
set_target_properties(quillora_gui PROPERTIES AUTOMOC ON)
target_link_libraries(quillora_gui PUBLIC ostrel ostrel_imaging_gui Qt6::Widgets Qt6::Gui Qt6::Network)
target_compile_definitions(quillora_gui PRIVATE QUILLORA_VERSION="${PROJECT_VERSION}")

add_executable(quillora app/main.cpp)
target_link_libraries(quillora PRIVATE quillora_gui)
add_dependencies(quillora program_files)
