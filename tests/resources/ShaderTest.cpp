/*
 * Runs the compiled-in shaders through the external glslangValidator, first one by one and then
 * linked into programs. The fixture registers the resources and owns a temporary folder; copy()
 * writes a shader there as a real file, since the validator cannot read Qt resources, and
 * validate() hands the paths to the process. Shaders are tried both as they are and behind the
 * desktop prelude. The last test feeds in a faulty shader to show that a non-zero exit code does
 * reach the tests.
 */
#include <gtest/gtest.h>

#include "ResourceFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace shader_test {

namespace {

const QString kShaders = QStringLiteral(":/SHADERS/Resources/shaders/");

// What Qt puts before a shader compiled on desktop OpenGL, where the
// precision words mean nothing.
const QByteArray kDesktopPrelude = "#version 110\n#define lowp\n#define mediump\n#define highp\n";

class Shaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the tool a developer's run skips these tests, but a run with CI set fails, so
        // that a build server cannot pass without having checked anything. Both macros return from
        // SetUp().
        if (!testsupport::haveProgram(QStringLiteral("glslangValidator"))) {
            if (!qEnvironmentVariableIsEmpty("CI"))
                FAIL() << "glslangValidator (glslang-tools) is missing";
            GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
        }
        resourcetest::initResources();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Copies a compiled-in shader to the temporary folder, optionally behind
    // the desktop prelude, and returns the copy's path.
    QString copy(const QString &name, bool desktop)
    {
        QFile source(kShaders + name);
        // EXPECT is used here because the ASSERT macros cannot return from a function that has a
        // result.
        EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << qPrintable(name);
        // The two variants share a file name, which must keep its extension because the validator
        // picks the stage from it. Separate folders stop one from overwriting the other.
        const QString folder = m_dir.filePath(desktop ? QStringLiteral("desktop") : QStringLiteral("es"));
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The prelude has to come first, as GLSL allows only comments and white space before
        // #version. The file is flushed when out goes out of scope, before the caller can use the
        // path.
        out.write((desktop ? kDesktopPrelude : QByteArray()) + source.readAll());
        return path;
    }

    testsupport::ProcessResult validate(const QStringList &arguments)
    {
        return testsupport::runProcess(QStringLiteral("glslangValidator"), arguments);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Shaders, EachStageCompilesOnItsOwn)
{
    for (const char *name : {"normal_output.vert", "normal_output.frag", "fisheye_output.vert",
                             "fisheye_output.frag", "equidistant_proj.frag"}) {
        SCOPED_TRACE(name);
        for (bool desktop : {false, true}) {
            const testsupport::ProcessResult r = validate({copy(QString::fromLatin1(name), desktop)});
            EXPECT_EQ(r.exitCode, 0) << r.standardOutput.constData() << r.standardError.constData();
        }
    }
}

// The programs link as the tile builds them and expose the names it binds.
TEST_F(Shaders, ProgramsLinkWithTheNamesTheTileBinds)
{
    struct Program {
        QStringList stages;
        // Names are searched with the colon that follows them in the validator's reflection
        // output. Without it, "texture" would also be found in "textureTransformation".
        QStringList names;
    };
    const Program programs[] = {
        {{QStringLiteral("normal_output.vert"), QStringLiteral("normal_output.frag")},
         {QStringLiteral("vertex:"), QStringLiteral("texCoord:"), QStringLiteral("matrix:"),
          QStringLiteral("texture:")}},
        {{QStringLiteral("fisheye_output.vert"), QStringLiteral("fisheye_output.frag"),
          QStringLiteral("equidistant_proj.frag")},
         {QStringLiteral("vertex:"), QStringLiteral("texture:"), QStringLiteral("aspectRatioTransformation:"),
          QStringLiteral("textureTransformation:"), QStringLiteral("viewRotation:"), QStringLiteral("viewScale:")}},
    };
    for (const Program &program : programs) {
        SCOPED_TRACE(qPrintable(program.stages.join(QLatin1Char(' '))));
        // -l links the files into one program and -q prints its reflection data, which the name
        // checks below read.
        QStringList arguments{QStringLiteral("-l"), QStringLiteral("-q")};
        for (const QString &stage : program.stages)
            arguments.append(copy(stage, true));
        const testsupport::ProcessResult r = validate(arguments);
        ASSERT_EQ(r.exitCode, 0) << r.standardOutput.constData() << r.standardError.constData();
        for (const QString &name : program.names)
            EXPECT_TRUE(r.standardOutput.contains(name.toUtf8())) << qPrintable(name);
    }
}

// The check can fail: a stage with an error is refused.
TEST_F(Shaders, ABrokenStageIsRefused)
{
    const QString path = m_dir.filePath(QStringLiteral("broken.frag"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("void main() { gl_FragColor = undefinedThing; }\n");
    // The file is still in scope when the validator starts, so it must be closed here for the
    // buffered text to be on disk.
    out.close();
    EXPECT_NE(validate({path}).exitCode, 0);
}

} // namespace shader_test
