# The editor's tests: one executable per folder, linking that folder's library (and what it builds
# on), run offscreen with a QApplication (GuiTestMain.cpp). Tests that bring up a window save a grab
# under build/screens/.
function(quillora_add_gui_test_folder folder)
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT test_sources)
    return()
  endif()
  set(name "test_${folder}")
  add_executable(${name} ${test_sources} "${CMAKE_CURRENT_SOURCE_DIR}/support/GuiTestMain.cpp")
  set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARGN} Qt6::Test GTest::gtest GTest::gmock)
  ostrel_precompile_headers(${name} editor_test)
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE
    OSTREL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    OSTREL_PROGRAM_DIR="${OSTREL_PROGRAM_DIR}"
    OSTREL_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens")
  add_dependencies(${name} program_files test_logger)
  ostrel_add_test_suites(${name} "${CMAKE_BINARY_DIR}/tests")
endfunction()

# Test files whose file-local helpers share a name with another file's of the same folder: the
# unity build compiles them on their own.
set_source_files_properties(app/MainFrameFilesTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

quillora_add_gui_test_folder(app quillora_app)
quillora_add_gui_test_folder(dialogs quillora_dialogs)
quillora_add_gui_test_folder(document quillora_document)
# The OCR run's tests start this stand-in for the bridge program.
add_executable(fake_ocrivane "${CMAKE_CURRENT_SOURCE_DIR}/support/FakeOcrivane.cpp")
set_target_properties(fake_ocrivane PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
foreach(ocr_test test_document test_dialogs)
  add_dependencies(${ocr_test} fake_ocrivane)
  target_compile_definitions(${ocr_test} PRIVATE
    OSTREL_FAKE_OCRIVANE="${CMAKE_BINARY_DIR}/tests/fake_ocrivane")
endforeach()
# The dialog's tests also run the real bridge on the sample page.
add_dependencies(test_dialogs ocrivane)
quillora_add_gui_test_folder(platform_gui quillora_platform_gui)
quillora_add_gui_test_folder(view quillora_view)
# The view's paint under a failing allocation.
target_sources(test_view PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/document/FailingAllocation.cpp")
# Loads, runs and the toolkit's image work where no thread can be started.
target_sources(test_document PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/support/FailingThreadStart.cpp")
target_sources(test_platform_gui PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/support/FailingThreadStart.cpp")
# The hand-over test starts the editor itself.
add_dependencies(test_app quillora)
# The crash-recovery test kills this editor after its first backup.
add_executable(backup_crash_editor "${CMAKE_CURRENT_SOURCE_DIR}/support/BackupCrashEditor.cpp")
set_target_properties(backup_crash_editor PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
target_link_libraries(backup_crash_editor PRIVATE quillora_app Qt6::Test)
target_include_directories(backup_crash_editor PRIVATE "${CMAKE_SOURCE_DIR}")
add_dependencies(test_app backup_crash_editor)

# The editor on a real X server, where keys and window activation come as X sends them. Plain
# build only: the sanitizer build's slower editor would need other timeouts.
if(NOT OSTREL_SANITIZE)
  add_test(NAME EditorOnXDisplay
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/xdisplay/EditorOnXDisplay.sh"
            "$<TARGET_FILE:quillora>" "${OSTREL_PROGRAM_DIR}/samples" "${CMAKE_BINARY_DIR}/screens")
  set_tests_properties(EditorOnXDisplay PROPERTIES TIMEOUT 180)
  add_test(NAME KeypadInTextFieldsOnXDisplay
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/xdisplay/KeypadInTextFieldsOnXDisplay.sh"
            "$<TARGET_FILE:quillora>" "${OSTREL_PROGRAM_DIR}/samples" "${CMAKE_BINARY_DIR}/screens")
  set_tests_properties(KeypadInTextFieldsOnXDisplay PROPERTIES TIMEOUT 120)
  # The ribbon's pop-ups and the tool windows' places on screens of two sizes.
  add_test(NAME DesktopOnXDisplay
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/xdisplay/DesktopOnXDisplay.sh"
            "$<TARGET_FILE:quillora>" "${CMAKE_BINARY_DIR}/screens")
  set_tests_properties(DesktopOnXDisplay PROPERTIES TIMEOUT 180)
  add_test(NAME FoundTextFocusOnXDisplay
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/xdisplay/FoundTextFocusOnXDisplay.sh"
            "$<TARGET_FILE:quillora>" "${OSTREL_PROGRAM_DIR}/samples" "${CMAKE_BINARY_DIR}/screens")
  set_tests_properties(FoundTextFocusOnXDisplay PROPERTIES TIMEOUT 120)
  add_test(NAME GoToDoorsOnXDisplay
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/xdisplay/GoToDoorsOnXDisplay.sh"
            "$<TARGET_FILE:quillora>" "${OSTREL_PROGRAM_DIR}/samples" "${CMAKE_BINARY_DIR}/screens")
  set_tests_properties(GoToDoorsOnXDisplay PROPERTIES TIMEOUT 180)
  add_test(NAME CancelledCloseOnXDisplay
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/xdisplay/CancelledCloseOnXDisplay.sh"
            "$<TARGET_FILE:quillora>" "${OSTREL_PROGRAM_DIR}/samples" "${CMAKE_BINARY_DIR}/screens")
  set_tests_properties(CancelledCloseOnXDisplay PROPERTIES TIMEOUT 120)
  add_test(NAME RememberedPlacesOnXDisplay
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/xdisplay/RememberedPlacesOnXDisplay.sh"
            "$<TARGET_FILE:quillora>" "${CMAKE_BINARY_DIR}/screens")
  set_tests_properties(RememberedPlacesOnXDisplay PROPERTIES TIMEOUT 180)
  add_test(NAME ToolWindowFirstPlacesOnXDisplay
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/xdisplay/ToolWindowFirstPlacesOnXDisplay.sh"
            "$<TARGET_FILE:quillora>" "${CMAKE_BINARY_DIR}/screens")
  set_tests_properties(ToolWindowFirstPlacesOnXDisplay PROPERTIES TIMEOUT 420)
endif()
