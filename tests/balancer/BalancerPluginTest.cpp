// The plugin file, as gst-launch-1.0 uses it.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/balancer/BalancerTestSupport.h"

namespace {

using namespace reelvista::test;

// One balancer setting to play: channelMode goes into the pipeline text as it stands, so a case
// may give the mode's number or its name, and channelsEqual says whether every frame of the output
// must then carry the same sample twice.
struct LaunchCase {
    const char* name;
    const char* channelMode;
    bool channelsEqual;
};
void PrintTo(const LaunchCase& c, std::ostream* out) {
    *out << c.name;
}

class BalancerPlugin : public ::testing::TestWithParam<LaunchCase> {};

// White noise differs between the channels, so only a working balancer makes them equal.
TEST_P(BalancerPlugin, GstLaunchPlaysOneChannelOnBoth) {
    // The launched process writes its output to a file in a temporary folder, and the samples are
    // judged from that file once the process has ended.
    const LaunchCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("out.raw"));

    // The child starts from this process's environment, with GST_PLUGIN_PATH added so that it
    // finds the balancer. A registry file of its own keeps the plugin cache of these runs apart
    // from the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GST_PLUGIN_PATH"),
                       QStringLiteral(REELVISTA_BALANCER_PLUGIN_DIR));
    environment.insert(QStringLiteral("GST_REGISTRY"),
                       QStringLiteral(REELVISTA_BALANCER_TEST_REGISTRY));
#ifdef REELVISTA_BALANCER_PRELOAD
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(REELVISTA_BALANCER_PRELOAD));
    // The leak check of that process would report GStreamer's own start-up allocations.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
#endif

    QProcess launch;
    launch.setProcessEnvironment(environment);
    // Errors go to the same channel as the rest of the output, so readAll() below can show them
    // when the exit code is wrong.
    launch.setProcessChannelMode(QProcess::MergedChannels);
    // No shell takes part, so each "!" is a plain argument without quoting. The caps behind the
    // balancer fix 16-bit interleaved stereo, the four-byte frames that countEqualFrames expects.
    launch.start(
        QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("wave=white-noise"),
         QStringLiteral("num-buffers=20"), QStringLiteral("!"), QStringLiteral("audioconvert"),
         QStringLiteral("!"), QStringLiteral("balancer"),
         QStringLiteral("channel-mode=%1").arg(QLatin1String(c.channelMode)), QStringLiteral("!"),
         QStringLiteral("audio/x-raw,format=S16LE,channels=2,layout=interleaved"),
         QStringLiteral("!"), QStringLiteral("filesink"),
         QStringLiteral("location=%1").arg(output)});
    // Also false when the program could not be started at all, not just after the 60 seconds.
    ASSERT_TRUE(launch.waitForFinished(60000));
    ASSERT_EQ(launch.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(launch.exitCode(), 0) << launch.readAll().toStdString();

    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const FrameCount count =
        countEqualFrames(reinterpret_cast<const std::uint8_t*>(data.constData()), data.size());
    // Without this check an empty file would pass the equal cases, since 0 == 0.
    ASSERT_GT(count.frames, 0u);
    // In stereo a single differing frame is enough; a few frames may be equal by chance.
    EXPECT_EQ(count.equal == count.frames, c.channelsEqual)
        << count.equal << " of " << count.frames << " frames equal";
}

INSTANTIATE_TEST_SUITE_P(Modes, BalancerPlugin,
                         ::testing::Values(LaunchCase{"left_by_number", "1", true},
                                           LaunchCase{"left_by_name", "left", true},
                                           LaunchCase{"right_by_name", "right", true},
                                           LaunchCase{"stereo", "stereo", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
