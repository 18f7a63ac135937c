select a.id from t a join u b on b.id = c.id join u c on c.id = b.id where c.id is null
