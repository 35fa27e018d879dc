object Form1: TForm1
  ClientWidth = 2147483647
  ClientHeight = -2147483648
  TextHeight = 1
  object Memo1: TMemo
    Left = -2147483648
    Width = 2147483647
    Font.Height = -2147483648
  end
end
