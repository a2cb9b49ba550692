/*
 * Builds a throwaway program folder for calculator tests and opens a calculator on it. The layer
 * helpers make stacks, which are written as JSON templates under impedance/en, sorted into folders
 * by layer count, thickness and copper weight, with material CSV files beside them. Only after
 * that is the program folder switched and the calculator constructed. A callback replaces the file
 * choice: a test sets chosenFile before the action and reads lastChooseWasSave after it. Language,
 * data folder and program folder are process-wide, so the fixture sets or clears them itself.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "deskshell/impedance/StackUpRules.h"
#include "deskshell/impedance/ZrStackLayerList.h"
#include "deskshell/impedance/zrImpedanceCalcu.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrTranslate.h"
#include "impedance_test_support.h"

// One stack-up layer of the calculator tests.
inline StackUpTemplate CalcLayer(int type, const QString& name, double top, double bot, double dielectric)
{
    StackUpTemplate layer;
    layer.material = ZrStackLayerList::materialTypeName(type);
    layer.material_name = name;
    // The type number is stored as text, beside the readable name in `material`.
    layer.material_type = QString::number(type);
    layer.top_conductor_thick = QString::number(top);
    layer.bot_conductor_thick = QString::number(bot);
    layer.dielectric_thick = QString::number(dielectric);
    layer.dielectric_constant = QStringLiteral("4.2");
    return layer;
}

// A named stack of foil, pp, (core, pp) x cores, foil; `tag` goes into
// the prepregs' model names so that tests can tell the files apart.
inline QVector<StackUpTemplate> CalcStack(int cores, const QString& tag)
{
    // The outer foils carry their copper on opposite sides: top here, bottom in the last layer.
    // With cores = 1 this gives five entries and four copper faces, hence the "4" folder; cores =
    // 2 gives seven entries and six faces.
    QVector<StackUpTemplate> layers = {CalcLayer(kMaterialCopper, "foil", 0.035, 0, 0),
                                       CalcLayer(kMaterialPp, tag, 0, 0, 0.1)};
    for (int i = 0; i < cores; ++i) {
        layers.append(CalcLayer(kMaterialCore, QStringLiteral("core%1").arg(i), 0.035, 0.035, 1.2));
        layers.append(CalcLayer(kMaterialPp, tag, 0, 0, 0.1));
    }
    layers.append(CalcLayer(kMaterialCopper, "foil", 0, 0.035, 0));
    stackup::NameLayers(layers);
    return layers;
}

// ASSERT_TRUE returns from the function it stands in, so it needs a void function and could not be
// used in the fixture's constructor. After a failed write the fixture still goes on building.
inline void WriteStackFile(const QString& path, const QVector<StackUpTemplate>& layers)
{
    ZrStackLayerList list;
    list.setLayers(layers);
    ASSERT_TRUE(ZrStackLayerList::writeTextFile(path, list.toJson()));
}

// A temporary program folder with a small template tree and a material
// library, and a calculator that reads them.
struct CalculatorFixture {
    CalculatorFixture()
    {
        ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
        if (ZrApp::GetInstance()->GetDataPath().isEmpty()) ZrApp::GetInstance()->InitDataFolder();
        // Settings left by an earlier test would otherwise still be in the shared data folder.
        QFile::remove(ZrApp::GetInstance()->GetDataPath() + QStringLiteral("/basic.json"));
        const QString tree = dir.path() + QStringLiteral("/impedance/en/4/");
        // Each template has its own tag, so Tag() tells which file was loaded.
        WriteStackFile(tree + "1.6/0.5oz/A.json", CalcStack(1, "A16"));
        WriteStackFile(tree + "1.6/0.5oz/B.json", CalcStack(1, "B16"));
        WriteStackFile(tree + "2.0/0.5oz/A.json", CalcStack(1, "A20"));
        WriteStackFile(tree + "2.0/0.5oz/B.json", CalcStack(1, "B20"));
        WriteStackFile(tree + "1.0/0.5oz/A.json", CalcStack(1, "A10"));
        WriteStackFile(tree + "1.6/1oz/A.json", CalcStack(1, "A16oz"));
        WriteStackFile(dir.path() + "/impedance/en/6/1.6/0.5oz/A.json", CalcStack(2, "A6"));
        WriteStackFile(dir.path() + "/impedance/en/6/1.6/1oz/A.json", CalcStack(2, "A6oz"));
        // A two-layer board is one core without prepreg, so Tag() returns an empty string for it.
        QVector<StackUpTemplate> twoLayers = {CalcLayer(kMaterialCore, "c", 0.035, 0.035, 1.5)};
        stackup::NameLayers(twoLayers);
        WriteStackFile(dir.path() + "/impedance/en/2/1.6/1oz/A.json", twoLayers);
        WriteMaterial("Core.csv", "Model,d,t,b,dk,p\nabCore,1.0,0.035,0.035,4.5,x\nXYcore,0.8,0.018,0.018,4.4,y\n"
                                  "ABcore,1.2,0.035,0.035,4.6,z\n");
        WriteMaterial("LightBoard.csv", "Model,d,t,b,dk,p\nlight,0.5,0,0,4.5,\n");
        WriteMaterial("pp.csv", "Model,d,t,b,dk,p\n1080,0.075,0,0,4.0,\n2116,0.12,0,0,4.2,\n");
        WriteMaterial("Copper.csv", "Model,d,t,b,dk,p\nHoz,0,0.018,0,,\n");
        // Must come before the calculator is constructed, so that whatever it reads while starting
        // comes from the temporary tree.
        stackup::SetProgramFolder(dir.path());
        calc = std::make_unique<zrImpedanceCalcu>();
        // The lambda holds `this`, so the calculator must not outlive the fixture.
        calc->chooseFileName = [this](bool save, const QString&, const QString&, const QString&) {
            lastChooseWasSave = save;
            return chosenFile;
        };
    }
    ~CalculatorFixture()
    {
        // The calculator goes first, while its folder still exists; then the setting is cleared so
        // that no later test points at a deleted folder.
        calc.reset();
        stackup::SetProgramFolder(QString());
    }
    void WriteMaterial(const char* name, const QString& text)
    {
        QDir().mkpath(dir.path() + "/material/en");
        WriteBytes(dir.path() + "/material/en/" + QLatin1String(name), ImpGb18030(text));
    }
    const Ui_zrImpedanceCalcu& ui() const { return calc->form(); }
    // The prepreg tag of the loaded stack-up, naming its template file.
    QString Tag() const { return calc->layers().size() > 1 ? calc->layers().at(1).material_name : QString(); }
    QStringList Structures() const
    {
        QStringList names;
        for (int i = 0; i < ui().comboBoxStructure->count(); ++i) names << ui().comboBoxStructure->itemText(i);
        return names;
    }
    QString Order() const
    {
        QStringList names;
        for (const StackUpTemplate& layer : calc->layers()) names << layer.material_name;
        return names.join(",");
    }
    void SelectStackRow(int row) const { ui().tableWidgetStack->selectRow(row); }
    void SetLayerCountField(const QString& text) const
    {
        // setText() does not emit editingFinished, so the slot is invoked by name. Renaming the
        // slot would make this call fail at run time, not at compile time.
        ui().lineEditLayerCnt->setText(text);
        QMetaObject::invokeMethod(calc.get(), "editingFinishedLayer");
    }

    QTemporaryDir dir;
    std::unique_ptr<zrImpedanceCalcu> calc;
    QString chosenFile;
    bool lastChooseWasSave = false;
};
