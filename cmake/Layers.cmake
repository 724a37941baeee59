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
