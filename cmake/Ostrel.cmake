# The library shared by both programs: one static library ostrel_<folder> per library folder,
# linking only the folders below it (cmake/Layers.cmake), and the name ostrel for all of them.
include("${CMAKE_CURRENT_LIST_DIR}/Layers.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cmake")

set(OSTREL_LAYER_platform_LINKS Qt6::Core LibXml2::LibXml2)
set(OSTREL_LAYER_foundation_LINKS Qt6::Core LibXml2::LibXml2)
set(OSTREL_LAYER_imaging_LINKS TIFF::TIFF ${OpenCV_LIBS})

# Files whose file-local helpers share a name with another file's of the same folder: the unity
# build compiles them on their own.
set_source_files_properties(
  analysis/TextRegionAdjuster.cpp
  foundation/MsXmlValidator.cpp
  foundation/MsXmlWriter.cpp
  imaging/TiffMatReader.cpp
  analysis/TextRegionAdjuster.cpp
  analysis/TextRegionMergerOutline.cpp
  layout/TextRegionInfo.cpp
  layout/Word.cpp
  layoutfiles/FineReaderXmlHandler.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The image library's codecs load some hundred shared libraries, a start-up cost that programs
# reading no image with them (the bridge, the layout dump) do not pay: the file that calls the
# codecs and the one library file that calls it are objects of their own, and such a program
# links only the shared libraries its objects use (ostrel_link_as_needed). The bridge's tests
# check that it does not load the codecs.
set_source_files_properties(imaging/ImageFiles.cpp analysis/LoadNewImage.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The bridge likewise loads none of the image library: the layout writer and the outline
# calculation it uses, the image size checks and the reader of scaled PNM files need only the
# objects below, each compiled on its own so that no batch brings along a file that calls the
# image library.
set_source_files_properties(
  layoutfiles/MsXmlDocLayoutWriter.cpp
  imaging/ConnectedComponent.cpp
  imaging/ConnectedComponents.cpp
  imaging/ForeignImageDecoders.cpp
  imaging/ImageFileHeader.cpp
  imaging/IntervalRepresentation.cpp
  imaging/RegionMapComponents.cpp
  imaging/RegionMapComponentSmear.cpp
  imaging/TiffFile.cpp
  imaging/ScaledPnmReader.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The layout dump reads layouts and no image: the text hierarchy that the import's region
# adjustment walks is compiled on its own, since its batch holds the binarizers, which bring the
# image library's core and image processing and libtiff (some twenty shared libraries, half the
# program's start-up) into the program.
set_source_files_properties(analysis/TextHierarchy.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
function(ostrel_link_as_needed target)
  target_link_options(${target} PRIVATE LINKER:--as-needed)
endfunction()

foreach(folder IN LISTS OSTREL_LAYERS)
  set(target ostrel_${folder})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  list(TRANSFORM OSTREL_LAYER_${folder}_USES PREPEND ostrel_ OUTPUT_VARIABLE uses)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${uses} ${OSTREL_LAYER_${folder}_LINKS})
    ostrel_precompile_headers(${target} library)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${uses} ${OSTREL_LAYER_${folder}_LINKS})
  endif()
endforeach()

target_include_directories(ostrel_platform PUBLIC "${CMAKE_SOURCE_DIR}")
target_compile_definitions(ostrel_platform PUBLIC QT_NO_KEYWORDS)
target_include_directories(ostrel_imaging SYSTEM PUBLIC ${OpenCV_INCLUDE_DIRS})

list(GET OSTREL_LAYERS -1 top_layer)
add_library(ostrel INTERFACE)
target_link_libraries(ostrel INTERFACE ostrel_${top_layer})
