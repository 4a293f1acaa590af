#pragma once
// A generation run of the window, off the window's thread: the run works on
// a thread of its own while the panel shows how far it has got (a bar of
// the points occupied of all, the working day being surveyed) and offers a
// "Przerwij" button. What the run tells the user is shown on the window's
// thread, in the order the run tells it, while the run waits. A stopped run
// leaves the output as it was.

#include "generator/GenerateRawFile.h"

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

namespace satrove {

class TRunPanel : public QWidget {
    Q_OBJECT

public:
    explicit TRunPanel(QWidget* parent = nullptr);
    // Stops a run still going and waits for it.
    ~TRunPanel() override;

    bool Running() const { return FRunning; }
    // Starts a run of `options` that draws from `rng` (which must outlive
    // it) and finds its zone file under `installPrefix`. `done` is called on
    // the window's thread once the run has ended, with its result.
    void Start(const GenerationOptions& options, TRandom& rng, const std::string& installPrefix,
               std::function<void(const RunResult&)> done);
    // Asks the run to stop at its next look (the "Przerwij" button).
    void RequestStop();
    // Asks the run to stop and waits until it has ended and `done` has been
    // called, serving the window's events meanwhile (the run's messages).
    void StopAndWait();

private:
    class ForwardedMessages;
    void ShowProgress();
    void Ended(const RunResult& result);

    QLabel* FFile;
    QProgressBar* FBar;
    QLabel* FText;
    QPushButton* FStop;
    QTimer FTimer;
    std::unique_ptr<ForwardedMessages> FMessages;
    std::thread FThread;
    std::function<void(const RunResult&)> FDone;
    bool FRunning = false;

    // Written by the run's thread, read by the window's.
    std::atomic<bool> FStopFlag{false};
    std::atomic<int> FStage{0};
    std::atomic<long long> FOccupied{0};
    std::atomic<long long> FTotal{0};
    std::atomic<double> FDay{0};
};

} // namespace satrove
