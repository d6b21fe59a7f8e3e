#!/usr/bin/env bash
# The sanitizer run: AddressSanitizer and UndefinedBehaviorSanitizer over the tests that touch
# threads and transfers (the plug-in job port, its large buffers and the checks that follow its reads among them),
# the job port's socket look-up, the workbook reader's hostile files and the accelerator's reading
# of the kernel's socket tables, the tests' log capture under a thread that logs, and one upload
# through the whole client whose link's thread ends with the stop to its sender unrun. Builds only
# those tests (and the libraries they link) into build-asan/; KORVANE_JOBS caps the parallel jobs
# (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
tests=(
  tst_Wiring tst_WorkerThread tst_TickService tst_LinkFrames tst_DownloadRoutes tst_FrameCutter tst_streamsocket tst_CreateNewThread tst_CreateThreads tst_LoginProcess tst_modelthreads tst_ClientRoot
  tst_transfer_hashing tst_transfer_folderscan tst_transfer_packing tst_transfer_workers tst_transfer_readahead tst_transfer_workerpool
  tst_transfer_upload tst_transfer_download tst_transfer_storehandover tst_integration_uploadresume
  tst_TrailingWork tst_LargeBuffer tst_JobBufferPool tst_TcpServer tst_PluginPortPeer tst_JsonShape tst_Workbook
  tst_modellisttables tst_SubJobListBody tst_ProjectDiskListing tst_ReplyReader tst_LogCapture
  tst_accbinding
)
# shellcheck disable=SC2086
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON ${KORVANE_CMAKE_ARGS:-} >/dev/null
cmake --build build-asan --parallel "${KORVANE_JOBS:-$(nproc)}" --target "${tests[@]}"
export QT_QPA_PLATFORM=offscreen
# Leak checking is off: objects left for the process end (and Qt's own) would drown real findings.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
regex="^($(IFS='|'; echo "${tests[*]}"))\$"
cd build-asan
ctest --output-on-failure --parallel "${KORVANE_JOBS:-$(nproc)}" --timeout 600 -R "$regex"
