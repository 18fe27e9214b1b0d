# Read by ctest after the discovered tests: the longest tests start first, so that a fresh build's
# `ctest -j2` (with no timings of its own yet) does not end with one of them running alone. Longest first;
# a name no longer found is ignored.
set(mc_slow_tests
    Autoplay.AFreshSaveGoesFromTheTutorialIntoTheSecondLevel
    WalkAroundTables.BotsAndCustomersKeepOutOfTablesAndCountersInTheSecondLevel
    WalkAroundTables.BotsAndCustomersKeepOutOfTablesAndCountersInTheFirstLevel
    DataFolder.NothingInTheFoldersHangsAStartLosesProgressOrIsWrittenThrough
    Autoplay.EveryDemoSceneHoldsEveryCheck
    Autoplay.CollectsWhatTheCourtEarnedAwayAndNothingForAClockRunBackwards
    FirstShift.TheExitsSpotShowsOnlyOnceTheLastTableIsBought
    FirstShift.ANewPlayerBuysATableWithinAMinuteThenAnUpgradeAHireAndTheWayOn
    FirstShift.EachMealsStationComesWithTheFirstTableThatWantsIt
    Autoplay.ShortSoakOfTheFirstLevelHoldsEveryCheck
    Shot.AWindowRecordingReplaysInTheRunner
    Replay.EveryPinnedShiftHasItsHash
    Autoplay.BuysTheLastLevelsExitWalksOutAndRenovates
    SaveTransfer.GoodBundlesAndAPlainSaveEachTakeInWhatTheyCarry
    NavSurface.ShowingAndHidingAfterTheBakeLeavesTheGridAFreshBakeWouldGive
    SaveTransfer.AnImportOutsideTheRecordsBoundsIsRefusedNamingTheMember
    TutorialDemoRun.TheStagesAdvanceAndSaveAlongTheWalkAndTheExitLeadsToTheNextScene
    Autoplay.TakesBoxesOnlyWhenItCameForThem
    LongRun.TenHoursOfFramesAtASixtiethReadTenHours)
list(LENGTH mc_slow_tests mc_cost)
foreach(mc_test ${mc_slow_tests})
  set_tests_properties(${mc_test} PROPERTIES COST ${mc_cost})
  math(EXPR mc_cost "${mc_cost} - 1")
endforeach()
