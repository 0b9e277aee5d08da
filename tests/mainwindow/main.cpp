// Runs the main-window test classes that need no media, one after the other.

#include <QApplication>

// Each runner is defined in its own test file and runs one test class.
int RunStartupTest(int argc, char** argv);
int RunFileListTest(int argc, char** argv);
int RunOutputFolderTest(int argc, char** argv);
int RunLanguageTest(int argc, char** argv);
int RunListLayoutTest(int argc, char** argv);
int RunKeyboardAccessTest(int argc, char** argv);
int RunUndoTest(int argc, char** argv);

// One QApplication serves every class, and each class gets the same arguments. Failures are
// summed, and any failure makes the exit code 1.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    for (auto run : {RunStartupTest, RunFileListTest, RunOutputFolderTest, RunLanguageTest,
                     RunListLayoutTest, RunKeyboardAccessTest, RunUndoTest}) {
        failures += run(argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
