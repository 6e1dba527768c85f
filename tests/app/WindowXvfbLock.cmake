# Read by ctest after the discovered tests: the tests that start an X server
# of their own must not run at once (two xvfb-run -a can pick one display).
foreach(_test
    WindowXvfb.SkyAboveAndGroundBelowTheHorizonInEveryKindOfContext
    WindowXvfb.TheShippedGameRunsItsFramesLeavesAPictureAndRecordsTheWindowSize
    WindowXvfb.TheBenchmarkReportsFrameTimesDrawCallsStartAndMemory
    WindowXvfb.AReplayedWalkLookAndJumpEndsWhereItShouldAndShowsTheWorldAndTheHud
    WindowXvfb.TheDeathPanelIsOnTopAndNothingBehindItReacts)
  set_tests_properties(${_test} PROPERTIES RESOURCE_LOCK xvfb)
endforeach()
