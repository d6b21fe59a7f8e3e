# A project disk's listings beside QJsonDocument::fromJson of the same bodies:
# bench_projectdisk_listing [listings] [entries] (defaults 100 and 5000).
add_executable(bench_projectdisk_listing ${CMAKE_CURRENT_LIST_DIR}/listing.cpp)
target_link_libraries(bench_projectdisk_listing PRIVATE korvane_options korvane_control)
