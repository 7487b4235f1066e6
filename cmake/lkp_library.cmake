# One library per folder, each with an include root of its own.
#
# A library's headers are reached as "<folder>/<name>.h" only through an
# include root in the build tree that holds a link to that one folder, and a
# target gets the roots of the libraries it links and nothing else. So an
# include of a layer the library does not depend on fails to compile, and
# the layering is kept by the build, not by discipline.
#
#   lkp_library(NAME <target> FOLDER <folder> [DEPENDS <targets>...]
#               [TEST_DEPENDS <targets>...] [EXCLUDE <files>...])
#
# Every <folder>/*.cpp but the *_test.cpp and the EXCLUDEd files is the
# library; *_test.cpp are its unit tests (<target>_tests). A folder with
# headers only becomes an INTERFACE library.
function(lkp_library)
  cmake_parse_arguments(ARG "" "NAME;FOLDER" "DEPENDS;TEST_DEPENDS;EXCLUDE" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/${ARG_FOLDER})
  set(root ${CMAKE_BINARY_DIR}/include/${ARG_NAME})
  get_filename_component(link_parent ${root}/${ARG_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${dir} ${root}/${ARG_FOLDER} SYMBOLIC)

  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${dir}/${excluded})
  endforeach()

  if(sources)
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC ${root})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPENDS} PRIVATE lkp_warnings)
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${root})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPENDS})
  endif()

  if(LKP_BUILD_TESTS AND tests)
    add_executable(${ARG_NAME}_tests ${tests})
    target_link_libraries(${ARG_NAME}_tests PRIVATE ${ARG_NAME} ${ARG_TEST_DEPENDS}
                          GTest::gtest_main lkp_warnings)
    gtest_discover_tests(${ARG_NAME}_tests DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
