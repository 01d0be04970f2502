include(GoogleTest)
find_package(Qt6 REQUIRED COMPONENTS Test)

# moxilo_add_test(<name> SOURCES ... LIBRARIES ... [GUI] [PICTURES])
# One test program per area. Plain tests take GoogleTest's main, or with PICTURES
# (they decode pictures) one that bounds a decode's memory as the program does;
# GUI tests bring a main that does that too, creates the QApplication and runs
# on Qt's offscreen platform.
function(moxilo_add_test name)
  cmake_parse_arguments(ARG "GUI;PICTURES" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock moxilo::flags)
  set(env "")
  if(ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
    target_link_libraries(${name} PRIVATE moxilo_gui_test_main)
  elseif(ARG_PICTURES)
    target_link_libraries(${name} PRIVATE moxilo_picture_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
