# A project disk's first listing, from the reply to the painted page, beside QJsonDocument::fromJson
# of the same body, each side in a fresh process: bench_projectdisk_listing [runs] [entries...]
# (defaults 3; 10000 50000 200000); `--series [listings] [entries]` lists folders one after another.
# Shows the page on the environment's platform (QT_QPA_PLATFORM=offscreen or under xvfb-run).
# The heap is counted by the allocator the large-page tests use (HeapMeter.cpp compiled in).
add_executable(bench_projectdisk_listing ${CMAKE_CURRENT_LIST_DIR}/listing.cpp ${CMAKE_SOURCE_DIR}/tests/testutil/HeapMeter.cpp
               ${CMAKE_SOURCE_DIR}/client/resources/resources.qrc ${CMAKE_SOURCE_DIR}/client/resources/webdisk.qrc)
target_include_directories(bench_projectdisk_listing PRIVATE ${CMAKE_SOURCE_DIR}/tests/testutil)
target_link_libraries(bench_projectdisk_listing PRIVATE korvane_options korvane_view korvane_control korvane_benchutil)
korvane_bench_test(bench_projectdisk_listing 1 10)
