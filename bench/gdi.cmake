add_executable(bench_gdi ${CMAKE_CURRENT_LIST_DIR}/gdi_bench.cpp)
target_link_libraries(bench_gdi PRIVATE qvn_platform benchmark::benchmark)
