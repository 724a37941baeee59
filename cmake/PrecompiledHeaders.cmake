# Precompiled headers: parsing the standard, Qt and test headers took half or more of each unity
# batch's compile time. One header set a kind of target, compiled once per build and reused by
# every target of that kind whose flags match (a precompiled header only serves compiles with the
# flags it was made with: the tests' -O0, the toolkit's widget defines). Only system headers go
# in, so that editing one of ours never rebuilds a precompiled header.
set(OSTREL_PCH_library
  <algorithm> <array> <atomic> <climits> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <limits> <map> <memory> <mutex> <new> <optional> <set> <string> <string_view>
  <unordered_set> <utility> <vector>
  <QByteArray> <QFile> <QString> <QStringList>)
set(OSTREL_PCH_editor ${OSTREL_PCH_library}
  <QAction> <QCheckBox> <QDialog> <QDir> <QFileInfo> <QHBoxLayout> <QKeyEvent> <QLabel>
  <QLineEdit> <QPainter> <QPoint> <QPointer> <QPushButton> <QRect> <QTimer> <QVBoxLayout>
  <QWidget>)
set(OSTREL_PCH_test ${OSTREL_PCH_library}
  <chrono> <random> <thread> <QDir> <QFileInfo> <QRegularExpression> <QTemporaryDir>
  <gmock/gmock.h> <gtest/gtest.h>)
set(OSTREL_PCH_editor_test ${OSTREL_PCH_editor} ${OSTREL_PCH_test}
  <QApplication> <QPlainTextEdit> <QTest>)

# Gives <target> the header set <kind>: the first target of a kind compiles it, the others reuse
# that one.
function(ostrel_precompile_headers target kind)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without its time stamp a header's compile gives the same file each time, which the compiler
    # cache needs to serve the compiles that read it.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  get_property(donor GLOBAL PROPERTY OSTREL_PCH_DONOR_${kind})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${OSTREL_PCH_${kind}})
    set_property(GLOBAL PROPERTY OSTREL_PCH_DONOR_${kind} ${target})
  endif()
endfunction()
