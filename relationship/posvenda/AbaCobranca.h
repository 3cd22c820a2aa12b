#pragma once
#include <QWidget>
#include <functional>

class QPushButton;
class QTreeWidget;
class TfrmSimples;

// The "Cobrança" tab of the call centre: the sale's agreements, with a new one
// through the agreement form, and its collection notes with their reminders.
class TAbaCobranca : public QWidget {
    Q_OBJECT
public:
    TAbaCobranca(TfrmSimples* form, QWidget* parent = nullptr);

    QTreeWidget* lsvAcordos;      // "Acordos Financeiros:"
    QPushButton* btnNovoAcordo;   // "Novo Acordo"
    QTreeWidget* lsvCobranca;     // "Histórico de Cobranças:"
    QPushButton* btnNovoRegistro; // "Novo Registro"
    QPushButton* btnExcluiRegistro;

    // What the tab needs of the sale chosen in the list: its key, its
    // financial status and open instalments, and a way to mark it negotiated.
    std::function<int()> idVenda;
    std::function<int()> idStatusVenda;
    std::function<int()> faturasAbertas;
    std::function<void()> marcaAcordo;

    // Refills both lists for the current sale.
    void Mostra();
    void MontaAcordos();
    void MontaCobranca();
    void NovoRegistro();
    void ExcluiRegistro();
    void VisualizaRegistro();
    void NovoAcordo();

private:
    TfrmSimples* m_form;
};
