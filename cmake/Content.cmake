# Copies assets/ into the build tree's content folder; every program of the
# build depends on it (ringfolio_content). Generated content adds itself to
# the same folder with ringfolio_content_output().

file(GLOB_RECURSE ringfolio_asset_files CONFIGURE_DEPENDS
  RELATIVE "${PROJECT_SOURCE_DIR}/assets" "${PROJECT_SOURCE_DIR}/assets/*")
set(ringfolio_staged_files)
foreach(relative IN LISTS ringfolio_asset_files)
  set(staged "${RINGFOLIO_CONTENT_STAGE}/${relative}")
  add_custom_command(OUTPUT "${staged}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PROJECT_SOURCE_DIR}/assets/${relative}" "${staged}"
    DEPENDS "${PROJECT_SOURCE_DIR}/assets/${relative}"
    VERBATIM)
  list(APPEND ringfolio_staged_files "${staged}")
endforeach()
add_custom_target(ringfolio_content ALL DEPENDS ${ringfolio_staged_files})

# The encoded tracks older builds wrote here: nothing reads them now, and the
# page's data file and the package would still carry them from an old tree.
file(REMOVE_RECURSE "${RINGFOLIO_CONTENT_STAGE}/music")
file(REMOVE "${CMAKE_BINARY_DIR}/music.stamp")
