#pragma once

#include <QDialog>
#include <QPointer>

#include "builder/BuilderContext.h"
#include "builder/BuilderSession.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace reelvista::builder {

class TFormSample;

// The builder window: the main folders, the exclusion list, the build and the library's rows.
class TForm_Auto : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_Auto(const BuilderContext& context, QWidget* parent = nullptr);

    QLabel* Label1;
    QListWidget* ListBox0;
    QPushButton* Button_ADDdir;
    QPushButton* Button_Del;
    QPushButton* Button_Make;
    QLabel* Label4;
    QListWidget* ListBox1a;
    QLabel* Label2;
    QListWidget* ListBox2a;
    QPlainTextEdit* TeMemo1;
    QLabel* Lab_infor;
    QLabel* TeLabel1;
    QListWidget* ListBox_Filter;
    QAction* Menu_Remove;
    QLineEdit* Edit1;
    QPushButton* ButtonADD;
    QTableView* DBGrid1;
    QPushButton* Button_sample;
    QPushButton* Bnt_Close;
    QTimer* Timer1;

    // True while no build runs.
    bool FormCloseQuery() const;
    // Stops a running build at its next folder; it ends as a failed build.
    void cancelBuild() { session_.cancelBuild(); }

  public slots:
    void FormShow();
    void Timer1Timer();
    void Button_ADDdirClick();
    void Button_DelClick();
    void Button_MakeClick();
    void ButtonADDClick();
    void Menu_RemoveClick();
    void Button_sampleClick();
    void Bnt_CloseClick();

    // Every way of closing the dialog passes here: refused during a build, FormClose otherwise.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormCreate();
    void FormClose();
    void createControls();
    void followTheBuild();
    void showBuilding(bool building);
    void buildFinished(const BuildResult& result);

    BuilderContext context_;
    BuilderSession session_;
    QPointer<TFormSample> sample_;
    bool closing_ = false;
};

}  // namespace reelvista::builder
