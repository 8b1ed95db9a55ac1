# Precompiled headers. The Qt and standard headers nearly every file includes are compiled
# twice per build instead of once per file: a QtCore header for the targets without widgets
# (database/, calculations/, the platform libraries under them and their tests) and a widgets
# header for every other target. Each is made by a small target of its own that links only
# its Qt modules: GCC takes a precompiled header only where every macro it was made with is
# defined alike (QT_GUI_LIB, QT_WIDGETS_LIB ...), and the QtCore targets must not see
# widgets through it. Headers are named with <>, so the generated header holds no path of
# the clone and ccache shares the compiled one between clones.
set(PASTORIN_PCH_CORE
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QElapsedTimer> <QFile>
  <QFileInfo> <QHash> <QList> <QLocale> <QMap> <QObject> <QPointer> <QRegularExpression>
  <QSet> <QString> <QStringList> <QTimer> <QVariant>
  <algorithm> <cmath> <functional> <map> <memory> <optional> <stdexcept> <vector>)
set(PASTORIN_PCH_WIDGETS ${PASTORIN_PCH_CORE}
  <QAbstractItemModel> <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog>
  <QHBoxLayout> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QMainWindow> <QMdiArea>
  <QMdiSubWindow> <QMenu> <QPainter> <QPlainTextEdit> <QPushButton> <QScreen>
  <QStyledItemDelegate> <QTabWidget> <QToolButton> <QTreeView> <QVBoxLayout> <QWidget>)

option(PASTORIN_PCH "Precompile the common Qt headers" ON)

function(pastorin_add_pch_makers)
  if(NOT PASTORIN_PCH)
    return()
  endif()
  set(empty ${CMAKE_BINARY_DIR}/pastorin_pch_empty.cpp)
  file(CONFIGURE OUTPUT ${empty} CONTENT "// The precompiled headers' own target compiles nothing else.\n")
  add_library(pastorin_pch_core STATIC ${empty})
  target_link_libraries(pastorin_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(pastorin_pch_core PRIVATE ${PASTORIN_PCH_CORE})
  add_library(pastorin_pch_widgets STATIC ${empty})
  target_link_libraries(pastorin_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(pastorin_pch_widgets PRIVATE ${PASTORIN_PCH_WIDGETS})
  set_target_properties(pastorin_pch_core pastorin_pch_widgets PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# Sets <out> to "widgets", "core" or "" by what <target> links, directly or through other
# targets.
function(_pastorin_qt_level target out)
  get_property(known GLOBAL PROPERTY _PASTORIN_QT_LEVEL_${target} SET)
  if(known)
    get_property(level GLOBAL PROPERTY _PASTORIN_QT_LEVEL_${target})
    set(${out} "${level}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _PASTORIN_QT_LEVEL_${target} "") # a link cycle ends here
  set(level "")
  if(target STREQUAL "Qt6::Widgets")
    set(level widgets)
  elseif(target STREQUAL "Qt6::Core")
    set(level core)
  endif()
  get_target_property(type ${target} TYPE)
  set(links "")
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND links ${interface})
  endif()
  get_target_property(imported ${target} IMPORTED)
  if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT imported)
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(NOT level STREQUAL "widgets" AND TARGET "${link}")
      _pastorin_qt_level("${link}" sub)
      if(sub STREQUAL "widgets" OR (sub STREQUAL "core" AND level STREQUAL ""))
        set(level ${sub})
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY _PASTORIN_QT_LEVEL_${target} "${level}")
  set(${out} "${level}" PARENT_SCOPE)
endfunction()

# Gives every library and program of <dir> and its sub-folders the precompiled header of
# its level. Called once at the end, when every target's links are known.
function(pastorin_use_pch dir)
  if(NOT PASTORIN_PCH)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^pastorin_pch_")
      continue()
    endif()
    _pastorin_qt_level(${target} level)
    if(level)
      target_precompile_headers(${target} REUSE_FROM pastorin_pch_${level})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    pastorin_use_pch(${sub})
  endforeach()
endfunction()
