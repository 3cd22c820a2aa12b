#pragma once
#include "ufrmImportacao.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QToolButton;

// Loads one shop's stock from the old system's export: "Confirmar" sets (or
// adds to) the quantities of the shop's stock rows, "Gerar Movimento" records
// the file as one stock-adjustment movement. Each is all or nothing.
class TfrmImportaEstoqueLoja : public TfrmImportacao {
    Q_OBJECT
public:
    explicit TfrmImportaEstoqueLoja(QWidget* parent = nullptr);

    QComboBox* cmbLoja;
    QToolButton* btnGrupo; // picks the shop in the shop registration
    QCheckBox* chkIncrementa;
    QPushButton* Button2; // "Gerar Movimento"

    void Button1Click();
    void Button2Click();

    // A quantity written as money ("2,5") to whole units, halves to the even one.
    static std::optional<qint64> QuantidadeArredondada(const QString& texto);

protected:
    void FormShow() override;

private:
    // The shop and the file's lines, or nothing after telling the user what is missing.
    std::optional<QStringList> Prepara();
    // The index of the file's last line when it has no line break after it (-1: none).
    qsizetype semFim = -1;
    static constexpr int CampoQuantidade = 4;        // money-style, set mode
    static constexpr int CampoQuantidadeInteira = 8; // whole units, increment and movement
    static int CamposDoArquivo(const QStringList& linhas, int lidos);
    // The file's digest and the shop it goes into.
    QString ChaveArquivo();
};
