#pragma once
// The read-only pages of the lens-order form: the OS's products with their
// prices and mark-ups, the sale's payments, and the OS's history.
#include <QObject>

class QPushButton;
class QTreeWidget;
class QWidget;

class TAbasSolicitacao : public QObject {
    Q_OBJECT
public:
    explicit TAbasSolicitacao(QWidget* pai);

    QWidget* tbsProdutos;
    QWidget* tbsPagamento;
    QWidget* tbsHistorico;
    QTreeWidget* lsvProdutos;
    QWidget* Panel2; // "ALTERAÇÂO DOS PRODUTOS"
    QPushButton* btnAlterarProdutos;
    QTreeWidget* lsvFormaPagamento;
    QTreeWidget* lsvHistorico;

    // The frame line, then the lens line (0: none).
    void MontaProdutos(qint64 idArmacao, qint64 idLente);
    void MontaPagamentos(qint64 idVenda);
    void MontaHistorico(qint64 idOS);
};
