object Form1: TForm1
  object Memo1: TTimer
  end
  object Memo2: TMemo
  end
  object Memo2: TMemo
  end
end
