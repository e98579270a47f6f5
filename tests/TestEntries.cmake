# How the test executables become CTest entries.
#
# The slow test cases: each list names the cases (GoogleTest filter patterns) of one
# test executable that run as its entry "<executable>_slow", labelled "slow".
# `ctest -LE slow` runs everything else in seconds; CI runs every entry.

# Thousands of random trees written and read back; every truncation and a row of hostile
# documents through the parser.
set(KVR_SLOW_CASES_kvr_xml_qt_tests "RoundTrip.RandomTreesReadBackAsWritten" "HostileDocument.*")
# Archives handed to and taken from zip, unzip, 7z and Python, one process per archive;
# planted entries inflated to their bounds (4 GiB for a ZIP entry, the settings
# archives' bound for every entry read as an array).
set(KVR_SLOW_CASES_kvr_util_tests "ZipInterop.*" "ZipfileTest.AnEntryInflatingBeyondTheLargestDeclaredSizeIsCorrupt")
set(KVR_SLOW_CASES_kvr_util_archive_tests "Tools/PayloadArchive.*" "Paths/UnsafeEntryPath.*" "Records/ShadowUpdate.*"
    "ShadowZip.EveryEntryOfAnEncryptedArchiveIsEncryptedWhateverItsSpelling"
    "ZipArchiveTest.AnEncryptedArchive*" "LogFileTest.ASavedLogHoldsTheDataUnderTheLogPasswordAndTheManifestInTheClear"
    "ZipArchiveTest.ASettingsArchiveReadsNoEntryThatInflatesBeyondItsBound")
# Trees a hundred thousand levels deep: written, put together and destroyed.
set(KVR_SLOW_CASES_kvr_xml_tests "ArrayWriter.WritesATreeNestedAHundredThousandLevelsDeep")
set(KVR_SLOW_CASES_kvr_base_version_tests "ArrayProducer.PutsTogetherAChainAHundredThousandArraysDeep")
set(KVR_SLOW_CASES_kvr_base_data_tests "ArrayTree.ADeepTreeIsDestroyedWithoutDescendingLevelByLevel")
# Installations killed at many points, one child process each.
set(KVR_SLOW_CASES_kvr_app_install_tests "PayloadCopying.AKilledInstallationLeavesEveryFileEarlierOrNew")
# Every registered class read back spoilt in every way; planted archives inflated to
# their bounds, one by one and together up to the search's budget; a data root ten
# thousand folders deep.
set(KVR_SLOW_CASES_kvr_app_installer_tests "StoredClassFuzz.*" "Scan.APlantedArchiveThatCannotBeReadIsUnreadable"
    "Scan.TenThousandNestedFoldersEndTheScan" "Scan.ArchivesInflatingToTheirBoundEndTheScanAtItsBudget"
    "Scan.ASettingsEntryThatInflatesBeyondBoundsIsUnreadable" "Scan.AManifestThatInflatesBeyondBoundsIsUnreadable"
    "SettingsUpgrade.UserOptionsSwappedInAfterTheScanAreReadWithinTheBound")

# The executables whose other cases together take longest run them as that many
# GoogleTest shards, one entry each, side by side.
set(KVR_TEST_SHARDS_kvr_app_installer_tests 4)
set(KVR_TEST_SHARDS_kvr_app_entry_tests 2)
set(KVR_TEST_SHARDS_kvr_ui_tests 2)
