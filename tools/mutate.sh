#!/usr/bin/env bash
# Measures the tests' strength by mutation: for each mutant listed below it
# applies one small change to the product code (a sed expression on one
# file), builds the test targets that cover it, runs their tests through
# CTest and records whether some test failed (killed) or all passed
# (survived), then puts the file back as it was -- always, also on Ctrl+C or
# a failed build. A tool, not a gate: it changes nothing that is committed.
#
#   tools/mutate.sh [-b BUILD_DIR] [-l | -d] [NAME...]
#
#   -b DIR   a configured build folder (default: build in the source tree)
#   -l       list the mutants and stop
#   -d       show each mutant's change as a diff, build and run nothing
#   NAME     run only these mutants (default: all)
#
# Ends with one line per mutant (KILLED, SURVIVED, NOT APPLIED when the
# expression no longer matches the code, BUILD FAILED, NO TESTS when the
# regular expression selects none) and the score killed/applied. A log of
# every build and test run is kept in BUILD_DIR/mutate/. Add a mutant with
# one `mutant` line: name, file, sed expression, build targets (space
# separated, may be empty), CTest regular expression.
set -uo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$source_dir/build
list_only=0 diff_only=0
while getopts "b:ld" option; do
  case $option in
    b) build_dir=$(realpath "$OPTARG") ;;
    l) list_only=1 ;;
    d) diff_only=1 ;;
    *) echo "usage: $0 [-b BUILD_DIR] [-l | -d] [NAME...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

names=() files=() edits=() targets=() regexes=()
mutant() {
  names+=("$1") files+=("$2") edits+=("$3") targets+=("$4") regexes+=("$5")
}

gen_tests="test_generator test_fieldbook satrove-cli"
gen_regex='^(GenerateRawFile|CoordinateSystemChoice|SurveyDay|Calendar|TravelTime|RecordStream|RawRecords|NothingLost\.ARun|LargeSurvey|ParallelRuns)|GoldenRawFiles'

# The mutants that once passed every test.
mutant zone-check-detail-points-only generator/GenerateRawFile.cpp \
  's/CheckInsideZone\(\*zone, zoneFile, \{detailList, controlList, benchmarkList\}\)/CheckInsideZone(*zone, zoneFile, {detailList})/' \
  "$gen_tests" "$gen_regex"
mutant chosen-system-check-detail-points-only generator/GenerateRawFile.cpp \
  's/CheckInsideSystem\(chosen, zones\.SystemZones, zoneFile, \{detailList, controlList, benchmarkList\}\)/CheckInsideSystem(chosen, zones.SystemZones, zoneFile, {detailList})/' \
  "$gen_tests" "$gen_regex"
mutant new-base-after-30-minutes generator/SurveyDayLoop.cpp \
  's/SecondsPerDay > 900\.0/SecondsPerDay > 1800.0/' "$gen_tests" "$gen_regex"
mutant no-sync-before-rename platform/WholeFile.cpp \
  's/^    Check\(FOperations\.Sync\(FTemporary\.Handle\)\);/    (void)0;/' test_platform '^WholeFile(|Order|Contract)\.'
mutant summary-occupations-as-distinct-points viewer/SummaryPanel.cpp \
  's/\.arg\(s\.Occupations\)/.arg(s.DistinctPoints)/' test_viewer '^(SummaryPanel|ViewerWindowTest|ViewerText)\.'
mutant update-check-after-14-days app/TUpdatesChecker.cpp \
  's/kCheckIntervalDays = 7\.0/kCheckIntervalDays = 14.0/' test_app '^UpdatesChecker'
mutant byte-0x88-not-replaced platform/AnsiText.cpp \
  's/^bool IsUnassignedCp1250Byte\(unsigned char byte\) \{ return /\0 byte != 0x88 \&\& /' "zbiorio test_zbiorio test_platform" '^(PointFileLibrary|Issue/FilesAsFound|FuzzRegression|PointFileLimits|AnsiText)'
mutant antenna-offset-left-out-of-the-height generator/RecordStream.cpp \
  's/ \+ fix\.AntennaOffset;/;/' "$gen_tests" "$gen_regex"
mutant breakfast-on-the-first-day-only generator/SurveyDayLoop.cpp \
  's/state\.BreakfastPending = true;/state.BreakfastPending = state.Tally.WorkingDays == 1;/' "$gen_tests" "$gen_regex"
mutant settings-write-failure-ignored appcore/IniFile.cpp \
  's/throw IoError\(FFileName, error\.Reason\(\)\);/(void)error;/' "test_app test_appcore" '^(NothingLost|IniFile|AppIni)'
mutant completion-ignores-installed-grids packaging/completion/satrove-cli \
  's/&& folders\+=\("\$\{program%\/bin\/\*\}\/share\/Halvane\/Grids"\)/\&\& true/' "" '^(BashCompletion|CliOptionsDocumented)$'
# Further mutants of the same behaviours.
mutant no-folder-sync-after-rename platform/WholeFile.cpp \
  's/^    FOperations\.SyncFolder\(FFinal\);/    (void)0;/' test_platform '^WholeFile(|Order|Contract)\.'
mutant rename-before-sync platform/WholeFile.cpp \
  's/^    Check\(FOperations\.Sync\(FTemporary\.Handle\)\);/    (void)0;/; s/^    Check\(FOperations\.Rename\(FTemporary, FFinal\)\);/&\n    Check(FOperations.Sync(FTemporary.Handle));/' \
  test_platform '^WholeFile(|Order|Contract)\.'
mutant temporary-kept-after-a-failure platform/WholeFile.cpp \
  's/^        FOperations\.Remove\(FTemporary\);/        FOperations.Close(FTemporary.Handle);/' test_platform '^WholeFile(|Order|Contract)\.'
mutant copied-content-never-synced platform/WholeFile.cpp \
  's/^    Check\(FOperations\.Sync\(FTargetHandle\)\);/    (void)0;/' test_platform '^WholeFile(|Order|Contract)\.'
mutant byte-0x81-not-replaced platform/AnsiText.cpp \
  's/^bool IsUnassignedCp1250Byte\(unsigned char byte\) \{ return /\0 byte != 0x81 \&\& /' "zbiorio test_zbiorio test_platform" '^(PointFileLibrary|Issue/FilesAsFound|FuzzRegression|PointFileLimits|AnsiText)'
mutant sundays-worked-when-saturdays-are generator/SurveyDayLoop.cpp \
  's/if \(!settings\.WorkSundays && DayOfWeek\(state\.Day\) == Sunday\)/if (!settings.WorkSundays \&\& DayOfWeek(state.Day) == Sunday \&\& !settings.WorkSaturdays)/' \
  "$gen_tests" "$gen_regex"
mutant no-new-base-after-an-interruption generator/SurveyDayLoop.cpp \
  '/state\.Clock = state\.Clock \+ \(190\.0 \+ pause\) \/ SecondsPerDay;/{n;s/state\.NewBase = true;/(void)0;/}' \
  "$gen_tests" "$gen_regex"
mutant summary-panel-bases-per-day-as-points viewer/SummaryPanel.cpp \
  's/QString::number\(d\.Bases\)/QString::number(d.DistinctPoints)/' test_viewer '^(SummaryPanel|ViewerWindowTest|ViewerText)\.'
mutant second-antenna-height-never-drawn generator/ObservationSimulator.cpp \
  's/state\.Rng->Random\(\) < 0\.02/state.Rng->Random() < 0.0/' "$gen_tests" "$gen_regex|^(ChooseAntennaHeight|DrawSatellites|DrawPrecision)\."
mutant quasi-stereographic-x2y3-over-r4 geodesy/QuasiStereographic.cpp \
  's/Power\(x, 2\) \* Power\(y, 3\) \/ \(8 \* r6\)/Power(x, 2) * Power(y, 3) \/ (8 * r4)/' test_geodesy '^Table/ReferencePoints\.'
mutant derived-inverse-coefficient-37-over-95 geodesy/Ellipsoid.cpp \
  's/37 \* n3 \/ 96/37 * n3 \/ 95/' test_geodesy '^Catalogue/EllipsoidSeries\.'
mutant stored-latitude-coefficient-last-digit geodesy/Ellipsoid.cpp \
  's/5\.39737981693e-11L/5.39737981694e-11L/' test_geodesy '^Catalogue/EllipsoidSeries\.'

if ((list_only)); then
  for i in "${!names[@]}"; do printf '%-42s %s\n' "${names[i]}" "${files[i]}"; done
  exit 0
fi
wanted() {
  (($# == 1)) && return 0
  local n
  for n in "${@:2}"; do [[ $n == "$1" ]] && return 0; done
  return 1
}
if ((diff_only)); then
  for i in "${!names[@]}"; do
    wanted "${names[i]}" "$@" || continue
    echo "== ${names[i]}"
    sed -E -e "${edits[i]}" "$source_dir/${files[i]}" | diff -u "$source_dir/${files[i]}" - || true
  done
  exit 0
fi
[[ -f $build_dir/CMakeCache.txt ]] || { echo "$build_dir is not a configured build folder" >&2; exit 2; }

log_dir=$build_dir/mutate
mkdir -p "$log_dir"
backup=$(mktemp)
current=""
restore() {
  if [[ -n $current ]]; then
    cp "$backup" "$source_dir/$current"
    current=""
  fi
}
trap 'restore; rm -f "$backup"' EXIT
trap 'echo "interrupted; the file is restored" >&2; exit 130' INT TERM

results=()
killed=0 applied=0
for i in "${!names[@]}"; do
  name=${names[i]} file=${files[i]}
  wanted "$name" "$@" || continue
  echo "== $name ($file)"
  cp "$source_dir/$file" "$backup"
  current=$file
  sed -E -i -e "${edits[i]}" "$source_dir/$file"
  if cmp -s "$backup" "$source_dir/$file"; then
    restore
    results+=("NOT APPLIED  $name")
    continue
  fi
  outcome=SURVIVED
  if [[ -n ${targets[i]} ]] &&
    ! nice cmake --build "$build_dir" -j2 --target ${targets[i]} >"$log_dir/$name.build.log" 2>&1; then
    outcome="BUILD FAILED"
  else
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" -R "${regexes[i]}" --timeout 600 --output-on-failure \
      >"$log_dir/$name.test.log" 2>&1
    status=$?
    if grep -q "No tests were found" "$log_dir/$name.test.log"; then
      outcome="NO TESTS"
    elif ((status != 0)); then
      outcome=KILLED
    fi
  fi
  restore
  case $outcome in
    KILLED) ((++killed, ++applied)) ;;
    SURVIVED) ((++applied)) ;;
  esac
  echo "   $outcome"
  results+=("$(printf '%-12s' "$outcome") $name")
done

# The build folder is left built from the unchanged sources.
all_targets=$(printf '%s\n' "${targets[@]}" | tr ' ' '\n' | sort -u | tr '\n' ' ')
nice cmake --build "$build_dir" -j2 --target $all_targets >"$log_dir/restore.build.log" 2>&1 ||
  echo "rebuilding the unchanged sources failed: see $log_dir/restore.build.log" >&2

echo
printf '%s\n' "${results[@]}"
echo "score: $killed killed of $applied mutants"
