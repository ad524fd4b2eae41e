// Times how long a scan takes to end once stopped: scans FOLDER with the
// default readers, sets the stop flag MS milliseconds in, and prints the time
// from the stop to the scan's return (every reader joined by then) and the
// message it ended with. Drop the page cache first to stop a cold scan.
// Not a test: prints the figures.
//   dustora-bench-stop FOLDER [MS]   (250 by default)
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "scan/scan_engine.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dustora-bench-stop FOLDER [MS]\n");
        return 2;
    }
    const std::chrono::milliseconds after(argc > 2 ? std::stoi(argv[2]) : 250);
    auto queue = std::make_shared<dustora::scan::ScanQueue>();
    auto stop = std::make_shared<dustora::scan::StopFlag>(false);
    dustora::scan::ScanEngine engine(argv[1], queue, stop, dustora::scan::default_readers(argv[1]));
    Clock::time_point ended;
    const Clock::time_point started = Clock::now();
    std::thread worker([&] {
        engine.run();
        ended = Clock::now();
    });
    std::this_thread::sleep_for(after);
    const Clock::time_point stopped = Clock::now();
    stop->store(true);
    worker.join();
    std::string last = "nothing";
    while (const auto message = queue->take())
        last = dustora::kind_of(*message);
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    if (ended < stopped) {
        std::printf("the scan ended with %s %.0f ms in, before the stop\n", last.c_str(),
                    ms(ended - started));
        return 1;
    }
    std::printf("stopped %.0f ms into the scan: it returned %.1f ms later, with %s\n",
                ms(stopped - started), ms(ended - stopped), last.c_str());
    return 0;
}
