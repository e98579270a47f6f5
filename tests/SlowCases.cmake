# The slow test cases: each list names the cases (GoogleTest filter patterns) of one
# test executable that run as its entry "<executable>_slow", labelled "slow".
# `ctest -LE slow` runs everything else in seconds; CI runs every entry.

# Thousands of random trees written and read back; every truncation and a row of hostile
# documents through the parser.
set(KVR_SLOW_CASES_kvr_xml_qt_tests "RoundTrip.RandomTreesReadBackAsWritten" "HostileDocument.*")
# Archives handed to and taken from zip, unzip, 7z and Python, one process per archive.
set(KVR_SLOW_CASES_kvr_util_tests "ZipInterop.*")
