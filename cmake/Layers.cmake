# The library folders, lowest first, each with the folders it builds on directly. A folder may
# use (link, include) only the folders below it: the ones listed here and what those build on.
# Read by cmake/Ostrel.cmake (the libraries) and cmake/CheckIncludeLayers.cmake (the CI check).
set(OSTREL_LAYERS platform foundation geometry layout imaging analysis layoutfiles validation)
set(OSTREL_LAYER_platform_USES "")
set(OSTREL_LAYER_foundation_USES platform)
set(OSTREL_LAYER_geometry_USES foundation)
set(OSTREL_LAYER_layout_USES geometry)
set(OSTREL_LAYER_imaging_USES geometry)
set(OSTREL_LAYER_analysis_USES layout imaging)
set(OSTREL_LAYER_layoutfiles_USES analysis)
set(OSTREL_LAYER_validation_USES layoutfiles)

# Sets <out> to every folder that <folder> builds on, directly or through others.
function(ostrel_layer_closure folder out)
  set(result "")
  set(pending ${OSTREL_LAYER_${folder}_USES})
  while(pending)
    list(POP_FRONT pending next)
    if(NOT next IN_LIST result)
      list(APPEND result ${next})
      list(APPEND pending ${OSTREL_LAYER_${next}_USES})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The editor's folders above the library, lowest first, with the folders each builds on directly
# (library folders or editor folders; validation stands for the whole library). Each is the static
# library quillora_<folder, '/' as '_'> (cmake/Editor.cmake), except imaging/gui, the library
# ostrel_imaging_gui; app/ also makes the program. A folder includes only the folders below it.
set(OSTREL_EDITOR_LAYERS imaging/gui platform/gui document view dialogs app)
set(OSTREL_LAYER_imaging/gui_USES imaging)
set(OSTREL_LAYER_platform/gui_USES validation)
set(OSTREL_LAYER_document_USES platform/gui)
set(OSTREL_LAYER_view_USES document imaging/gui)
set(OSTREL_LAYER_dialogs_USES view)
set(OSTREL_LAYER_app_USES dialogs)

