#pragma once

#include <QString>

// The builder window's own texts, besides its captions.
namespace reelvista::builder::texts {

inline const QString kApplicationTitle = QStringLiteral("Reelvista");
inline const QString kFolderDialogTitle = QStringLiteral("请选择存放电影的主文件夹");

// The grid's column heads, for the columns of the grid statement.
inline const QString kSerialColumn = QStringLiteral("序号");
inline const QString kTitleColumn = QStringLiteral("电影名称");
inline const QString kPathColumn = QStringLiteral("文件路径");

// How the folders must be laid out for a build.
inline const QString kInstructions = QStringLiteral(
    "自动建立电影数据库的条件\n"
    "\n"
    "1. 在硬盘上建立存放电影的主文件夹，例如 d:\\movies,E:\\电影库. 等。"
    "在主文件夹里为每一种电影类型建立一个文件夹，以类型命名，例如“动作片”、“喜剧片”；"
    "在类型文件夹里为每一位艺术家或每一个电影系列建立一个文件夹，以艺术家或系列命名，"
    "例如演员的名字或“007”。\n"
    "\n"
    "2. 每个媒体文件以电影的名称命名，然后把媒体文件或整个文件夹移到相应的文件夹里。"
    "DVD 电影：把整个“VIDEO_TS”文件夹复制到相应的艺术家文件夹里，"
    "并在其中放一个名称标记文件，例如“_Die Another Day.DVD”。"
    "标记文件是一个空文件：用文本编辑器新建，以这个名称保存即可。"
    "安装文件夹里的“samples”文件夹有更多例子。\n"
    "\n"
    "3. 把主文件夹增加到左上方的列表里（可以增加不同硬盘上的多个文件夹），然后按“开始”。"
    "建立新的电影数据库以后，请重新启动程序。");

}  // namespace reelvista::builder::texts
