object Form1: TForm1
  ClientWidth = 100
  ClientHeight = 80
  TextHeight = 6
  object Memo1: TMemo
    Align = alClient
    TabOrder = 0
    Lines_Left = 1
  end
end
