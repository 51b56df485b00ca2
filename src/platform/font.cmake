add_library(platform_font STATIC ${CMAKE_CURRENT_LIST_DIR}/debugfont.cpp)
target_include_directories(platform_font PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(platform_font PUBLIC rgba PRIVATE utf8)
