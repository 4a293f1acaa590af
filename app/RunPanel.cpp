/*
 * Runs a generation on a worker thread and reports on it in the window's thread. The worker stores
 * its progress in atomics that a timer reads, blocks while the window shows each message, and
 * posts its result as a queued event, so Ended runs where the widgets live. FRunning stays true
 * from Start until Ended, and only the window's thread touches it.
 */
#include "app/RunPanel.h"

#include "points/UserMessages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <string>
#include <utility>

namespace satrove {
namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The bar counts in thousandths, whatever the number of points.
constexpr int kBarSteps = 1000;

} // namespace

// The run's messages, shown by the sink of the window's thread while the run
// waits for the user to read them.
class TRunPanel::ForwardedMessages : public UserMessages {
public:
    explicit ForwardedMessages(TRunPanel& panel) : FPanel(panel) {}
    void Show(MessageKind kind, std::string_view text) override {
        const std::string copy(text);
        // The string may be captured by reference because the blocking call keeps this frame alive
        // until the message has been shown. It must come from a thread other than the panel's, or
        // Qt would deadlock.
        QMetaObject::invokeMethod(
            &FPanel, [kind, &copy] { Messages().Show(kind, copy); }, Qt::BlockingQueuedConnection);
    }

private:
    TRunPanel& FPanel;
};

TRunPanel::TRunPanel(QWidget* parent) : QWidget(parent), FMessages(std::make_unique<ForwardedMessages>(*this)) {
    setObjectName("RunPanel");
    FFile = new QLabel;
    FFile->setObjectName("LabelRunFile");
    FFile->setTextFormat(Qt::PlainText);
    FBar = new QProgressBar;
    FBar->setObjectName("ProgressBarRun");
    FBar->setRange(0, kBarSteps);
    FText = new QLabel;
    FText->setObjectName("LabelRunProgress");
    FText->setTextFormat(Qt::PlainText);
    FStop = new QPushButton("Przerwij");
    FStop->setObjectName("ButtonPrzerwij");
    FStop->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    FStop->setMinimumHeight(40);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->addWidget(FFile, 0, 0);
    grid->addWidget(FBar, 1, 0);
    grid->addWidget(FText, 2, 0);
    grid->addWidget(FStop, 0, 1, 3, 1, Qt::AlignVCenter);
    grid->setColumnStretch(0, 1);

    FTimer.setInterval(100);
    connect(&FTimer, &QTimer::timeout, this, &TRunPanel::ShowProgress);
    connect(FStop, &QPushButton::clicked, this, &TRunPanel::RequestStop);
}

TRunPanel::~TRunPanel() {
    // FDone is dropped first, so that the wait does not call back into an owner that is going
    // away.
    if (FRunning) {
        FDone = nullptr;
        StopAndWait();
    }
    if (FThread.joinable())
        FThread.join();
}

void TRunPanel::Start(const GenerationOptions& options, TRandom& rng, const std::string& installPrefix,
                      std::function<void(const RunResult&)> done) {
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (FThread.joinable())
        FThread.join();
    FDone = std::move(done);
    FStopFlag = false;
    FStage = static_cast<int>(RunStage::Preparing);
    FOccupied = 0;
    FTotal = 0;
    FDay = 0;
    FRunning = true;
    FStop->setEnabled(true);
    FFile->setText("Generowanie pliku RAW " + Q(options.RawFile));
    ShowProgress();
    FTimer.start();

    // The context points at the panel's own flag and atomics, so the panel has to outlive the
    // thread; the destructor waits for that.
    GenerationContext context{rng, *FMessages};
    context.InstallPrefix = installPrefix;
    context.Watch.Stop = &FStopFlag;
    context.Watch.Progress = [this](const RunProgress& progress) {
        FStage = static_cast<int>(progress.Stage);
        FOccupied = progress.Occupied;
        FTotal = progress.Total;
        FDay = progress.Day;
    };
    // Options and context are copied, since the caller's references may end once Start has
    // returned.
    FThread = std::thread([this, options, context] {
        const RunResult result = GenerateRawFile(options, context);
        QMetaObject::invokeMethod(
            this, [this, result] { Ended(result); }, Qt::QueuedConnection);
    });
}

void TRunPanel::RequestStop() {
    if (!FRunning)
        return;
    FStopFlag = true;
    FStop->setEnabled(false);
    FText->setText("Przerywanie…");
}

// A plain join here could deadlock: the run may be blocked on a message that only this thread can
// show.
void TRunPanel::StopAndWait() {
    RequestStop();
    if (!FRunning)
        return;
    // The run's end arrives as an event, as do its messages until then.
    while (FRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TRunPanel::ShowProgress() {
    if (FStopFlag)
        return;
    RunProgress progress;
    progress.Stage = static_cast<RunStage>(FStage.load());
    progress.Occupied = FOccupied;
    progress.Total = FTotal;
    progress.Day = FDay;
    if (progress.Stage == RunStage::Preparing || progress.Total <= 0) {
        FBar->setRange(0, 0); // busy: the number of points is not known yet
    } else {
        FBar->setRange(0, kBarSteps);
        // Multiplying first keeps the integer division exact enough: 250 of 2000 points gives
        // 250000 / 2000 = 125 steps, where dividing first would give 0.
        FBar->setValue(static_cast<int>(progress.Occupied * kBarSteps / progress.Total));
    }
    FText->setText(Q(ProgressText(progress)));
}

void TRunPanel::Ended(const RunResult& result) {
    FTimer.stop();
    if (FThread.joinable())
        FThread.join();
    FRunning = false;
    if (FDone) {
        // The callback is moved out before the call, so it may start another run, which sets FDone
        // anew, without destroying the function being executed.
        const auto done = std::move(FDone);
        FDone = nullptr;
        done(result);
    }
}

} // namespace satrove
