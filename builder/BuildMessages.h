#pragma once

#include <QString>

// The texts that a build shows, by the moment at which it shows them.
namespace reelvista::builder::messages {

// Shown while the compaction runs; the label keeps it when the compaction fails.
inline const QString kCompacting = QStringLiteral("Error");
inline const QString kCompacted = QStringLiteral("数据库压缩完成");
inline const QString kScanning = QStringLiteral("正在搜索文件夹，请稍候……");
inline const QString kFinished = QStringLiteral("电影数据库建立完成");
inline const QString kNothingFound = QStringLiteral("没有找到任何电影文件");
// Start pressed with no main folder in the list.
inline const QString kNoMainFolders = QStringLiteral("请先增加主文件夹");

}  // namespace reelvista::builder::messages
