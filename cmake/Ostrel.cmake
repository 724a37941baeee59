# The static library shared by both programs: every source file directly inside the library folders.
set(OSTREL_LIBRARY_FOLDERS foundation platform layout layoutfiles imaging analysis validation)

set(OSTREL_SOURCES "")
foreach(folder IN LISTS OSTREL_LIBRARY_FOLDERS)
  file(GLOB folder_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  list(APPEND OSTREL_SOURCES ${folder_sources})
endforeach()

add_library(ostrel STATIC ${OSTREL_SOURCES})
target_include_directories(ostrel PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(ostrel PUBLIC
  Qt6::Core
  LibXml2::LibXml2
  TIFF::TIFF
  ${OpenCV_LIBS})
target_include_directories(ostrel SYSTEM PUBLIC ${OpenCV_INCLUDE_DIRS})
target_compile_definitions(ostrel PUBLIC QT_NO_KEYWORDS)
