# The animation engine: block decoding, frame composition, memory of a long stream.
add_executable(bench_anim ${CMAKE_CURRENT_LIST_DIR}/anim_bench.cpp)
target_link_libraries(bench_anim PRIVATE qvn_plugin qvn_platform benchmark::benchmark)
